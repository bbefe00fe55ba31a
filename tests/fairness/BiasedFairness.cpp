// `quintaro fairness` alone, linked against the engine built with the biased draw: the program
// the fairness tests hold up as the report's negative control.
#include "app/Cli.h"

int main(int argc, char** argv) { return quintaro::cli::RunFairness({argv + 1, argv + argc}); }
