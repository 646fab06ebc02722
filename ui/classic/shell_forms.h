#pragma once
// Builds the shell's small forms (Backup, Restore, Specify Path, Automatic
// Backup) as toolkit forms: install_shell_forms sets the shell's form hook.
namespace classic {
void install_shell_forms();
}
