# The menu, dialog and colour-dialog tests read the resource ids of res/resource.h.
if(TARGET test_menu)
  target_include_directories(test_menu PRIVATE ${VITRANE2_ROOT})
endif()
