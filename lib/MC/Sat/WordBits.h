//===- WordBits.h - The bits of the words bit-blasted so far ----*- C++ -*-===//
///
/// \file
/// The bit-level backend bit-blasts a word of its word graph only when a
/// query reaches it, once; this holds the bits of every word blasted so
/// far, in one pool in the order they were made, so that whether a word
/// had its bits when a model was read is a comparison with the pool's size
/// then.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_SAT_WORDBITS_H
#define NORVEX_MC_SAT_WORDBITS_H

#include "Aig.h"
#include "llvm/ADT/ArrayRef.h"
#include <cstddef>
#include <vector>

namespace norvex {
namespace mc {
namespace sat {

/// The bits of words, by word index.
class WordBits {
public:
  /// Makes room for the words below \p NumWords.
  void resize(unsigned NumWords) { Start.resize(NumWords, NotBlasted); }
  /// Whether word \p Index, below the room made, has its bits.
  bool isBlasted(unsigned Index) const { return Start[Index] != NotBlasted; }
  /// Whether word \p Index had its bits when the pool held \p PoolSize.
  bool wasBlasted(unsigned Index, size_t PoolSize) const {
    return Index < Start.size() && Start[Index] != NotBlasted &&
           Start[Index] < PoolSize;
  }
  /// The \p Width bits of word \p Index, which has them.
  llvm::ArrayRef<AigLit> get(unsigned Index, unsigned Width) const {
    return llvm::ArrayRef<AigLit>(Pool).slice(Start[Index], Width);
  }
  /// Gives word \p Index, below the room made, the bits \p B.
  void set(unsigned Index, llvm::ArrayRef<AigLit> B) {
    Start[Index] = Pool.size();
    Pool.insert(Pool.end(), B.begin(), B.end());
  }
  /// The number of bits of all the words blasted so far.
  size_t getPoolSize() const { return Pool.size(); }

private:
  static constexpr unsigned NotBlasted = ~0u;
  /// Per word: where its bits start in Pool, else NotBlasted.
  std::vector<unsigned> Start;
  std::vector<AigLit> Pool;
};

} // namespace sat
} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_SAT_WORDBITS_H
