// The module hooks that the module entry and exit call (platform/vst3/sdk/ModuleMain.cpp): the first entry
// calls InitModule, the exit that balances it DeinitModule. The module needs no set-up or tear-down.

bool InitModule()
{
  return true;
}

bool DeinitModule()
{
  return true;
}
