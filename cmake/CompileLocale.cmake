# Compiles a glibc locale into a folder of its own, for a process started with LOCPATH set
# to that folder: cmake -DLOCALE=pt_BR -DCHARMAP=UTF-8 -DDIR=<folder> -P CompileLocale.cmake
# The definitions come from the Debian package "locales"; no system-wide locale is needed.
foreach(variable LOCALE CHARMAP DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CompileLocale.cmake needs -D${variable}=...")
  endif()
endforeach()
find_program(LOCALEDEF localedef)
if(NOT LOCALEDEF)
  message(FATAL_ERROR "localedef not found (it comes with libc-bin)")
endif()
set(target ${DIR}/${LOCALE}.${CHARMAP})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${LOCALEDEF} -i ${LOCALE} -f ${CHARMAP} ${target}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
# Exit status 1 means warnings only, with the locale written.
if(NOT (result EQUAL 0 OR result EQUAL 1) OR NOT EXISTS ${target}/LC_NUMERIC)
  message(FATAL_ERROR "localedef could not compile ${LOCALE}.${CHARMAP} (status ${result}); "
                      "the definitions come with the package locales.\n${errors}")
endif()
