# Builds TARGET in BUILD and passes only when the build fails on the missing widget header.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${TARGET}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET}: a widget header builds in a logic layer")
endif()
if(NOT "${out}${err}" MATCHES "QWidget: No such file")
  message(FATAL_ERROR "${TARGET} failed for another reason:\n${out}${err}")
endif()
