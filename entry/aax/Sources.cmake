# The sources the AAX deliverable compiles itself, in one place: the Windows DLL and the native unit tests
# compile the same lists. Paths are relative to the project root. The platform's AAX wrapper and stand-in SDK
# are libraries of their own (platform/aax/).
# The effect description.
set(QUORVALE_AAX_ENTRY_SOURCES
  entry/aax/IPlugAAX_Describe.cpp
)
# Windows only: the exported entry points, the DLL's entry point, its resources and its graphics factory.
# The processor and the editor come from processor/ (QUORVALE_PROCESSOR_SOURCES).
set(QUORVALE_AAX_WINDOWS_SOURCES
  platform/aax/sdk/ACFEntryPoints.cpp
  platform/graphics/win/WinModule.cpp
  platform/graphics/win/MakeGraphicsWin.cpp
)
set(QUORVALE_AAX_INCLUDE_DIRS processor editor entry/aax)
