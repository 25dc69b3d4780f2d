# The snapshot tool's tests start the tool as a process: they find it through its build path.
if(TARGET test_scenario AND TARGET vitrane2-snapshot)
  target_compile_definitions(test_scenario PRIVATE
    VITRANE2_SNAPSHOT_TOOL="$<TARGET_FILE:vitrane2-snapshot>")
  add_dependencies(test_scenario vitrane2-snapshot)
endif()
