#include "Quorvale.h"

void Quorvale::OnReset() {}
void Quorvale::OnActivate(bool) {}
void Quorvale::ClearArrays() {}
