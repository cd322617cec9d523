// Runs `work` once on each core at the same time and waits for all of them;
// returns how many ran. The checks share their work out through atomics.
#ifndef STUDREC_VERIFY_ON_ALL_CORES_H_
#define STUDREC_VERIFY_ON_ALL_CORES_H_

#include <thread>
#include <vector>

template <typename Work>
unsigned onAllCores(const Work& work) {
  unsigned threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  return threads;
}

#endif  // STUDREC_VERIFY_ON_ALL_CORES_H_
