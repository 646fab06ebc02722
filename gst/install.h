#pragma once
// Hands the GST report builders to the report dispatcher by report key
// (called from install_modules).
namespace gst {
void install();
}
