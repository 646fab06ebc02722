#pragma once
// How the branch and tender rows' closing stock is walked (dim_summary.cpp):
// the count of places up to which each is walked by itself, and the item
// lines a step looks at for the godowns they name.
#include <cstddef>
#include <cstdint>

namespace reports {

// DimStockWalk walks the places that are neither without a godown nor
// reading every godown each by itself while there are at most this many of
// them (each walk starts from the place's stored edges and stores them as it
// goes), and in one pass over the item lines from the books' beginning when
// there are more (a tender a godown).
std::size_t& places_walked_alone();

// Before walking places that read only some godowns, DimStockWalk finds the
// godowns any item line or opening names, this many line ids a step: a
// place none of whose godowns was ever named holds no stock, one reading
// every godown ever named holds the whole company's.
std::int64_t& godown_sort_lines();

}  // namespace reports
