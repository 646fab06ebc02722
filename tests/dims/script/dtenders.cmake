# The tender partners' road on the real program by key script: partners,
# capital, the posting of shares and the Tender Register, read back with the
# sqlite3 program (label slow). Included from the folder above.
find_program(KP_SQLITE3 sqlite3)
add_executable(kp_dtenders_script_company ${CMAKE_CURRENT_LIST_DIR}/dtenders_make_company.cpp)
target_link_libraries(kp_dtenders_script_company PRIVATE kp_script_company)
if(TARGET kestoplen AND KP_SQLITE3)
  add_test(NAME dtenders_script
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dtenders_script_test.sh $<TARGET_FILE:kestoplen>
                   $<TARGET_FILE:kp_dtenders_script_company>)
  set_tests_properties(dtenders_script PROPERTIES LABELS slow)
endif()
