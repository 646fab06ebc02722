# Business groups on the real program: a group of four companies made by
# dgroups_make_group (three grouped, one asking for logins, one unreadable) is
# opened from Select Company; a party saved in one business is then looked
# for in the others with the sqlite3 program (label slow).
add_executable(kp_dgroups_make_group ${CMAKE_CURRENT_LIST_DIR}/dgroups_make_group.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/../group_fixture.cpp)
target_link_libraries(kp_dgroups_make_group PRIVATE books platform)
target_include_directories(kp_dgroups_make_group PRIVATE ${PROJECT_SOURCE_DIR})
find_program(KP_DGROUPS_SQLITE3 sqlite3)
if(TARGET kestoplen AND KP_DGROUPS_SQLITE3)
  add_test(NAME dims_dgroups_share_script
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dgroups_share_test.sh $<TARGET_FILE:kestoplen>
                   $<TARGET_FILE:kp_dgroups_make_group>)
  set_tests_properties(dims_dgroups_share_script PROPERTIES LABELS slow)
endif()
