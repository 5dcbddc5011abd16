# The sources of the AAX deliverable, in one place: the Windows DLL and the native unit tests compile the
# same lists. Paths are relative to the project root.
set(QUORVALE_AAX_PLATFORM_SOURCES
  platform/IPlugAAX.cpp
  platform/aax/AAX_Results.cpp
  platform/aax/AAX_Exception.cpp
  platform/aax/AAX_HostServices.cpp
  platform/aax/AAX_VCollection.cpp
  platform/aax/AAX_Registration.cpp
  platform/aax/IPlugAAX_Parameters.cpp
  platform/aax/AAX_CEffectGUI_IPLUG.cpp
)
# The effect description.
set(QUORVALE_AAX_ENTRY_SOURCES
  entry/aax/IPlugAAX_Describe.cpp
)
# Windows only: the exported entry points, the DLL's entry point, its resources and its graphics factory.
# The processor and the editor come from processor/ (QUORVALE_PROCESSOR_SOURCES), the platform core with the
# graphics layer from platform/ (quorvale_platform_core).
set(QUORVALE_AAX_WINDOWS_SOURCES
  platform/aax/ACFEntryPoints.cpp
  platform/aax/WinModule.cpp
  platform/graphics/win/MakeGraphicsWin.cpp
)
set(QUORVALE_AAX_INCLUDE_DIRS platform platform/aax platform/graphics processor editor entry/aax)
