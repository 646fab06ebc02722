// The online client's document exchange: the push of outbox documents
// ("put_docs", its body written straight into one text) and the paged pull
// of the server's changes since a revision.
#include <algorithm>

#include "online/client.h"
#include "online/rpc_detail.h"

namespace cloud {

namespace {

// Matched as a prefix only, so a refusal with more words after it still counts; finish_pass tests
// an error's opening the same way.
constexpr std::string_view kNoPermission = "No permission";

// The documents a "No permission" refusal names in its "refused" array; all
// the pushed ones when it names none.
std::vector<DocKey> refused_keys(const HttpResult& r, const std::vector<docsync::Doc>& docs) {
    std::vector<DocKey> out;
    try {
        const Json body = json_parse(r.body);
        for (const Json& e : body.get("refused").items)
            if (e.type == Json::Object) out.emplace_back(json_text(e.get("kind")), json_text(e.get("uid")));
    } catch (const std::exception&) {
        // Names gathered before a failure are dropped, so that the fallback below takes every
        // pushed document instead of part of a list.
        out.clear();
    }
    if (out.empty())
        for (const docsync::Doc& d : docs) out.emplace_back(d.kind, d.uid);
    return out;
}

}  // namespace

// Uses rpc_exchange rather than rpc_post because rpc_post throws for each refusal. Here a
// permission refusal comes back as a result with its document keys, which finish_pass uses to
// clear the outbox; other refusals are thrown and run_pass records them.
PushResult Client::push_docs(const std::string& company_id, const std::vector<docsync::Doc>& docs,
                             const std::string& mode) {
    std::string body = "{\"action\":\"put_docs\",\"p_company\":";
    json_write_string(body, company_id);
    body += ",\"p_mode\":";
    json_write_string(body, mode);
    body += ",\"p_docs\":[";
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const docsync::Doc& d = docs[i];
        if (i) body += ',';
        body += "{\"kind\":";
        json_write_string(body, d.kind);
        body += ",\"uid\":";
        json_write_string(body, d.uid);
        body += d.deleted ? ",\"deleted\":true,\"data\":" : ",\"deleted\":false,\"data\":";
        // A document without a body still needs a value after "data":, or the whole text would be
        // invalid JSON.
        if (d.body.type == Json::Null)
            body += "{}";
        else
            json_write(body, d.body);
        body += '}';
    }
    body += "]}";

    const HttpResult r = detail::rpc_exchange(*this, body);
    PushResult result;
    if (!detail::accepted(r.status)) {
        Error e = detail::refusal(r);
        const std::string message = e.what();
        if (message.compare(0, kNoPermission.size(), kNoPermission) != 0) throw e;
        result.refused = true;
        result.message = message;
        result.refused_docs = refused_keys(r, docs);
        return result;
    }
    // The parsed value is not needed: a parse failure thrown here keeps run_pass from marking the
    // push as done, so the outbox is not trimmed.
    if (!r.body.empty()) (void)json_parse(r.body);
    return result;
}

// Writes last only on a normal return; when a page throws, the pages already read are lost and
// last keeps the caller's value. A max_pages of 0 or less means no limit.
std::vector<docsync::Doc> Client::pull_docs(const std::string& company_id, std::int64_t since, std::int64_t& last,
                                            int max_pages, bool* more) {
    std::int64_t mark = since;
    std::vector<docsync::Doc> out;
    if (more) *more = false;
    for (int asked_pages = 0; max_pages <= 0 || asked_pages < max_pages; ++asked_pages) {
        Json params;
        params.type = Json::Object;
        Json company, from, limit;
        company.type = Json::String;
        company.text = company_id;
        from.type = Json::Number;
        from.text = std::to_string(mark);
        limit.type = Json::Number;
        limit.text = std::to_string(kPullPage);
        params.members = {{"company", company}, {"since", from}, {"limit", limit}};
        Json page = rpc("pull", params);
        const std::int64_t asked = mark;
        std::size_t count = 0;
        if (page.type == Json::Array) {
            count = page.items.size();
            out.reserve(out.size() + count);
            for (Json& e : page.items) {
                docsync::Doc d;
                d.kind = json_text(e.get("kind"));
                d.uid = json_text(e.get("uid"));
                d.deleted = json_flag(e.get("deleted"));
                d.rev = json_int(e.get("rev"));
                for (auto& [k, v] : e.members)
                    if (k == "data") {
                        d.body = std::move(v);
                        break;
                    }
                // The order within a page does not matter: from 5, revisions 7, 9, 8 leave the
                // mark at 9.
                mark = std::max(mark, d.rev);
                out.push_back(std::move(d));
            }
        }
        // A short page is the last one; an answer that is not an array counts 0 and ends here too.
        if (count < static_cast<std::size_t>(kPullPage)) break;
        // A full page that does not move the revision on would be asked for
        // again and again: the pull ends with what it has.
        if (mark <= asked) break;
        // With max_pages 3 this is set after the third full page that moved the mark; without a
        // limit it stays false.
        if (more && asked_pages + 1 == max_pages) *more = true;
    }
    last = mark;
    return out;
}

}  // namespace cloud
