/*
 * Passes the command line to run_program and returns its result as the exit status.
 */
#include "app/app.hpp"

int main(int argc, char** argv) { return ombrast::run_program(argc, argv); }
