# Runs the scaler's table of sizes on two paths (FIRST and SECOND, two builds of
# scale_table.cpp; SECOND through SECOND_RUNNER where given, as node runs the browser's) and
# fails, showing both prints, where they differ.
set(FIRST_RUNNER "")
foreach(program FIRST SECOND)
  execute_process(COMMAND ${${program}_RUNNER} ${${program}}
    OUTPUT_VARIABLE printed_${program} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${program}} failed: ${status}")
  endif()
endforeach()
if(printed_FIRST STREQUAL "" OR NOT printed_FIRST STREQUAL printed_SECOND)
  message(FATAL_ERROR "the scaler's two paths differ:\n${FIRST}:\n${printed_FIRST}\n"
    "${SECOND}:\n${printed_SECOND}")
endif()
message(STATUS "both paths wrote the same bytes:\n${printed_FIRST}")
