#include "output_frames.h"

#include <algorithm>
#include <numeric>

namespace velarin::test {

TOutputFrames OutputFrames(const std::vector<TPictureRecord>& Pictures) {
  TOutputFrames out;
  std::vector<int64_t> firstShown;  // per frame in decode order, its earliest picture's display order
  std::vector<int64_t> frame(Pictures.size());
  for (size_t i = 0; i < Pictures.size(); ++i) {
    const TPictureRecord& p = Pictures[i];
    if (p.SecondField && i > 0) {
      frame[i] = frame[i - 1];
      firstShown.back() = std::min(firstShown.back(), p.DisplayOrder);
      continue;
    }
    frame[i] = static_cast<int64_t>(firstShown.size());
    firstShown.push_back(p.DisplayOrder);
  }
  std::vector<int64_t> order(firstShown.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
    return firstShown[static_cast<size_t>(a)] < firstShown[static_cast<size_t>(b)];
  });
  std::vector<int64_t> rank(order.size());
  for (size_t r = 0; r < order.size(); ++r) rank[static_cast<size_t>(order[r])] = static_cast<int64_t>(r);
  out.FrameOf.resize(Pictures.size());
  for (size_t i = 0; i < Pictures.size(); ++i) out.FrameOf[i] = rank[static_cast<size_t>(frame[i])];
  out.Count = static_cast<int64_t>(order.size());
  return out;
}

}  // namespace velarin::test
