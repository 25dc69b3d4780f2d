# The GDI tests also reach the layer's own GDI declarations (which row conversions to use).
target_include_directories(test_gdi PRIVATE ${VITRANE2_ROOT}/platform)
