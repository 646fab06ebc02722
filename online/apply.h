#pragma once
// The pieces of applying received documents (apply_documents, online/docs.h):
// the order of kinds, the reference checks that defer a document, and the
// writing of one document with its child rows.
#include <string>
#include <vector>

#include "online/docs.h"

namespace docsync {

// The kinds in the order they are applied; every reference points to an earlier kind.
const std::vector<std::string>& apply_order();

// Every reference column the row holds as a non-empty uid names an existing row.
bool refs_resolvable(UidMap& uids, const std::string& table, const Json& row);
// Every element of body[array] passes refs_resolvable for the child table.
bool children_resolvable(UidMap& uids, const Json& body, const std::string& array, const std::string& table);

// Writes one document. False means "not yet": a reference is not resolvable
// and force is false. Throws "unknown document kind " + kind, or the database's error.
bool apply_document(db::Database& database, UidMap& uids, const Doc& doc, bool force, ApplyResult& result);

}  // namespace docsync
