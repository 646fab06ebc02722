#pragma once
// How the branch and tender rows' closing stock is walked (dim_summary.cpp):
// the count of places up to which each is walked by itself.
#include <cstddef>

namespace reports {

// DimStockWalk walks the places that are neither without a godown nor
// reading every godown each by itself while there are at most this many of
// them (each walk starts from the place's stored edges and stores them as it
// goes), and in one pass over the item lines from the books' beginning when
// there are more (a tender a godown).
std::size_t& places_walked_alone();

}  // namespace reports
