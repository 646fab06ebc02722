#pragma once
// Join points: the places where the shell calls into parts of the program
// that are built separately (the company list, the Modern side bar and its
// sections, the HSN/SAC code list). Each is one function in joins.cpp that
// does the nearest honest thing until its real part replaces it.
#include <functional>
#include <memory>
#include <string>

class App;
class Painter;
class Screen;

// Modules above the shell take over a join point by setting its hook here in
// their install function (see app/modules.h); an empty hook keeps the
// stand-in of joins.cpp. The shell calls the free functions below, never the
// hooks directly.
struct Joins {
    std::function<std::unique_ptr<Screen>(App&)> company_select;  // make_company_select
    std::function<void(App&, Screen&)> config_form;               // open_config_form
    std::function<void(const std::string&)> hsn_list;             // load_hsn_list
};
Joins& joins();

// The first screen: the company list of the data folder ("Select Company").
std::unique_ptr<Screen> make_company_select(App& app);

// The Modern-mode side bar, 232 logical pixels wide; appends its click
// targets to app.sidebar_targets.
void draw_sidebar(App& app, Painter& p, int height);

// Acts on a side-bar section key.
void open_section(App& app, const std::string& section);

// Pushes the F12 form of the screen's options (Screen::config_options).
void open_config_form(App& app, Screen& screen);

// Prepares the online client at start-up (server texts, HTTP and clock hooks).
void prepare_online_client(App& app);

// Hands the text of the built-in HSN/SAC list to the code list.
void load_hsn_list(const std::string& text);
