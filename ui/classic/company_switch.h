#pragma once
// "Switch Company": a pop-up menu of the other companies of this PC and a row
// that closes the open one, opened from the company keys and the side bar.
class App;

namespace classic {

// Builds and pushes the menu, or says there is nothing to switch to.
void switch_company(App& app);

}  // namespace classic
