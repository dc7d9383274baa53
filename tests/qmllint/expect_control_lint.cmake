# Copies the player's QML folder QML_DIR to WORK, misspells the first `<OBJECT>.<MEMBER>` of the
# control CONTROL there and runs qmllint on that copy at LEVELS ("|"-separated) with the import
# folders IMPORTS: the check must fail, naming the misspelt member on TYPE. The control's copy as it
# is must pass (the copy sees the same types as the build's check).
string(REPLACE "|" ";" levels "${LEVELS}")
string(REPLACE "|" ";" imports "${IMPORTS}")
set(import_args)
foreach(dir IN LISTS imports)
  list(APPEND import_args -I ${dir})
endforeach()
file(REMOVE_RECURSE ${WORK})
file(GLOB qml_files ${QML_DIR}/*.qml)
file(COPY ${qml_files} DESTINATION ${WORK})
set(file ${WORK}/${CONTROL})

execute_process(COMMAND ${QMLLINT} --bare ${import_args} ${levels} ${file}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qmllint refused ${CONTROL} as it is (status ${status}):\n${out}${err}")
endif()

file(READ ${file} text)
string(FIND "${text}" "${OBJECT}.${MEMBER}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${CONTROL} reads no ${OBJECT}.${MEMBER}")
endif()
string(LENGTH "${OBJECT}.${MEMBER}" length)
string(SUBSTRING "${text}" 0 ${at} before)
math(EXPR rest "${at} + ${length}")
string(SUBSTRING "${text}" ${rest} -1 after)
file(WRITE ${file} "${before}${OBJECT}.${MEMBER}Misspelt${after}")

execute_process(COMMAND ${QMLLINT} --bare ${import_args} ${levels} ${file}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "Property \"${MEMBER}Misspelt\" not found on type \"${TYPE}\"")
if(status EQUAL 0)
  message(FATAL_ERROR "qmllint passed ${CONTROL} reading ${OBJECT}.${MEMBER}Misspelt:\n${out}${err}")
endif()
string(FIND "${out}${err}" "${expected}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "qmllint failed on ${CONTROL}, but not with '${expected}':\n${out}${err}")
endif()
