#include <cstdio>

int main() {
    std::puts("KestoPlen: the program window is not there yet.");
    return 0;
}
