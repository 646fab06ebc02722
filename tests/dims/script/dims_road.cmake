# The issue's whole road on the real program in one key script: a branch and
# a tender made, money and goods moved, tender partners 60/40 with a capital,
# their shares posted and the Tender Register opened, then a prepared business
# group opened and a party saved in one business found in the others with the
# sqlite3 program (label slow). Included from the folder above.
add_executable(kp_dims_road_company ${CMAKE_CURRENT_LIST_DIR}/dims_road_company.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/../group_fixture.cpp)
target_link_libraries(kp_dims_road_company PRIVATE kp_script_company platform)
find_program(KP_DIMS_ROAD_SQLITE3 sqlite3)
if(TARGET kestoplen AND KP_DIMS_ROAD_SQLITE3)
  add_test(NAME dims_road_script
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dims_road_script_test.sh $<TARGET_FILE:kestoplen>
                   $<TARGET_FILE:kp_dims_road_company>)
  set_tests_properties(dims_road_script PROPERTIES LABELS slow)
endif()
