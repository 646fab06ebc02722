#pragma once
// Notes: messages that belong with whatever the same action shows after them
// (what sharing did after a master's save, a recorded change an open could
// not finish). A note shows at once, and every later status message of the
// same action is followed by it ("Created: Kiran Textiles - Kiran Textiles:
// also in 2 other businesses of the group"), so the message that ends the
// action never hides it. The action ends when the next key or click begins.
#include <string>

class App;

// Adds a note to the action under way ("; " after the earlier ones) and shows
// the notes. An error note makes the messages that follow errors too; a
// lasting one keeps the status message on the screen until the next key or
// click, however long that is.
void add_note(App& app, const std::string& text, bool error, bool lasting = false);
// The next key or click begins: the notes end, and a lasting message goes
// when its own time is up.
void end_notes(App& app);
// The status message shows a lasting note.
bool status_lasting(const App& app);
