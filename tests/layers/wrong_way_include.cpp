// Includes WRONG_HEADER, a header of a library that the library linked here must not see: its
// build is expected to fail for want of that header.
#include WRONG_HEADER

int main() {}
