// saotables: monthly tables of ionospheric characteristics from SAO records.
#include "run/run_program.hpp"

int main(int argc, char** argv) { return saotables::run_program(argc, argv); }
