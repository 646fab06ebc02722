#pragma once
// A system library opened when the program first needs it rather than at
// start-up. Printing (CUPS) and the internet (libcurl) bring some thirty
// libraries with them, whose loading took about as long as everything else
// before the first frame; they are opened with dlopen on first use instead.
#include <string>

namespace plat {

// One library opened by its file name and its functions looked up by name.
// The first failure (the library or a function missing) is kept in error()
// as a sentence for the user. The library stays loaded for the rest of the
// run: its functions may be in use on any thread until the process ends.
class SharedLibrary {
public:
    // soname: the file the dynamic loader looks for ("libcups.so.2");
    // purpose: what the program needs it for, named in the error ("printing").
    SharedLibrary(const char* soname, const char* purpose);

    // Sets `out` to the function `name`, or to null (and error() says which
    // is missing) when it cannot be found or an earlier step failed.
    template <class Function>
    void find(Function*& out, const char* name) {
        out = reinterpret_cast<Function*>(lookup(name));
    }

    // Empty while everything was found; else "the system library <soname>
    // (needed for <purpose>) cannot be loaded (<the loader's reason>)", or
    // "... lacks the function <name>".
    const std::string& error() const { return error_; }

private:
    void* lookup(const char* name);
    std::string what() const;

    std::string soname_, purpose_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace plat
