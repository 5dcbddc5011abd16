#include "Quorvale.h"

void Quorvale::ProcessBlock(double**, double**, int) {}
