# Depreciation on the real program: Go To > Auto Entry > Post depreciation
# entry for the year, accepted twice; the sqlite3 program then checks that one
# balanced automatic journal stands for the year (label slow). Included from
# the folder above.
add_executable(kp_am_depreciation_company ${CMAKE_CURRENT_LIST_DIR}/am_depreciation_company.cpp)
target_link_libraries(kp_am_depreciation_company PRIVATE kp_script_company platform)
find_program(KP_AM_DEPRECIATION_SQLITE3 sqlite3)
if(TARGET kestoplen AND KP_AM_DEPRECIATION_SQLITE3)
  add_test(NAME am_depreciation_script
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/am_depreciation_script_test.sh $<TARGET_FILE:kestoplen>
                   $<TARGET_FILE:kp_am_depreciation_company>)
  set_tests_properties(am_depreciation_script PROPERTIES LABELS slow)
endif()
