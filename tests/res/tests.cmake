# The resource tables, the converter and the icon generator.
vitrane2_test_suite(res platform vitrane2_resources rcconv_lib icongen_lib)
if(TARGET test_res)
  target_compile_definitions(test_res PRIVATE
    VITRANE2_RES_DIR="${VITRANE2_ROOT}/res"
    VITRANE2_RCCONV="$<TARGET_FILE:rcconv>")
  target_include_directories(test_res PRIVATE ${VITRANE2_ROOT})
  add_dependencies(test_res rcconv)
endif()
