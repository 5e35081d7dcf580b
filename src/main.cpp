#include "lib/startup.hpp"

int main(int argc, char** argv) { return quillpane::startup::run(argc, argv); }
