#include "frontend/startup.h"

int main(int argc, char** argv) { norva_main(argc, argv); }
