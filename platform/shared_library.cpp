// Libraries opened on first use: dlopen with every symbol bound at once, so
// that a missing function shows here and not in the middle of a job.
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace plat {

SharedLibrary::SharedLibrary(const char* soname, const char* purpose) : soname_(soname), purpose_(purpose) {
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = what() + " cannot be loaded" + (why ? std::string(" (") + why + ")" : std::string());
    }
}

std::string SharedLibrary::what() const {
    return "the system library " + soname_ + " (needed for " + purpose_ + ")";
}

void* SharedLibrary::lookup(const char* name) {
    if (!error_.empty()) return nullptr;
    ::dlerror();
    void* f = ::dlsym(handle_, name);
    if (!f) error_ = what() + " lacks the function " + name;
    return f;
}

}  // namespace plat
