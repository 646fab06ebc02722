#pragma once
// Joins the quick layer to the program: what it makes in company files
// beyond the books (the service-job tables) is allowed by the company file
// check from then on. Calling it again changes nothing.
namespace quick {

void install();

}  // namespace quick
