// Values dropped on the helper thread: what they shared with the caller's values stays, and
// their cells come back to the caller's pool instead of new blocks.
#include <gtest/gtest.h>

#include <symdyn/atom.h>
#include <symdyn/listops.h>

namespace symdyn {
namespace {

UList long_list(const UList& element, int cells) {
  UList out;
  for (int i = 0; i < cells; ++i) out = cons(element, std::move(out));
  return out;
}

TEST(ReleaseAside, SharedPartsStayAndTheCellsComeBack) {
  const UList shared = cons(UList(7), UList());
  release_aside(long_list(shared, 300000));
  release_aside(std::vector<UList>{long_list(shared, 1000), UList(), long_list(shared, 5)});
  wait_for_releases();
  EXPECT_EQ(ref_count_of(shared), 1);
  EXPECT_EQ(printed_form(shared), "(7)");

  // Once the helper has dropped a list, as many cells again need no new block.
  UList again = long_list(shared, 300000);
  const std::size_t blocks = value_pool.total_cells();
  release_aside(std::move(again));
  wait_for_releases();
  UList third = long_list(shared, 300000);
  EXPECT_EQ(value_pool.total_cells(), blocks);
  EXPECT_EQ(list_length(third), 300000);
  release_aside(UList());  // nil: nothing to do
  wait_for_releases();
}

}  // namespace
}  // namespace symdyn
