// Draws the editor's bitmaps. Run again, it writes byte-identical files.
#include "Bitmaps.h"
#include "Font.h"

#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
  // Exit codes: 2 for wrong usage, 1 for any std::exception, 0 on success.
  if (argc != 3)
  {
    std::cerr << "usage: quorvale-make-resources FONT.ttf OUTPUT_DIRECTORY\n";
    return 2;
  }
  try
  {
    namespace r = quorvale::resources;
    const std::string directory = argv[2];
    // Checked before the font is loaded or anything is drawn, so a bad path writes no file.
    if (!std::filesystem::is_directory(directory))
      throw std::runtime_error("no such directory: " + directory);
    const r::Font font(argv[1]);
    // The steps run in order; an exception stops the rest and leaves the files already written.
    r::MakeBackground(font, directory);
    r::MakeKnobs(directory);
    r::MakeMeters(font, directory);
    r::MakeOverlays(font, directory);
    r::MakeSwitch(directory);
    r::MakeSlider(font, directory);
  }
  catch (const std::exception& e)
  {
    std::cerr << "quorvale-make-resources: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
