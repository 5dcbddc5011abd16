#include "Quorvale.h"

void Quorvale::OnParamChange(int, iplug::EParamSource, int) {}
