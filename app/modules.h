#pragma once
// The program's list of modules above the shell. install_modules() lets each
// of them set its hooks (app/joins.h, classic::master_hooks(), ...); the
// program calls it once before start-up, and so does the test harness.
// modules.cpp is not part of the app library: it is linked into the program
// and into kp_modules, which depend on every module.
void install_modules();
