#include "translator.h"

int main(int argc, char** argv) { return zel::table::runZeltable(argc - 1, argv + 1); }
