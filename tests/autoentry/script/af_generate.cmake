# Generate Sales on the real program: Go To > Auto Entry > Generate Sales, a
# total for the month so far, the preview, Ctrl+A and the register; the sqlite3
# program then checks the saved vouchers, their history rows and the record of
# generated vouchers (label slow). Included from the folder above.
add_executable(kp_af_generate_company ${CMAKE_CURRENT_LIST_DIR}/af_generate_company.cpp)
target_link_libraries(kp_af_generate_company PRIVATE kp_script_company platform)
find_program(KP_AF_GENERATE_SQLITE3 sqlite3)
if(TARGET kestoplen AND KP_AF_GENERATE_SQLITE3)
  add_test(NAME af_generate_script
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/af_generate_script_test.sh $<TARGET_FILE:kestoplen>
                   $<TARGET_FILE:kp_af_generate_company>)
  set_tests_properties(af_generate_script PROPERTIES LABELS slow)
endif()
