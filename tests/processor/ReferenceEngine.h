#pragma once

class Quorvale;

/** The engine's sample loop written plainly, one sample and one band at a time, every logarithm and power
 * computed where the arithmetic needs it. The optimised engine must give exactly its bits. */
class ReferenceEngine
{
public:
  /** Processes one block of the instance as its own ProcessBlock would, with the plain loop. */
  static void ProcessBlock(Quorvale& plug, double** inputs, double** outputs, int nFrames);
  /** Makes the engine call the C library value by value, as it does where the vector functions are not
   * used. */
  static void UseLibraryMath(Quorvale& plug);

private:
  template <int kNumBands, bool kAdvanced, bool kExtSC>
  static void ProcessSamples(Quorvale& plug, int nFrames);
};
