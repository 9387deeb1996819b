// Tests of what the system refuses an ordinary user. Root is refused nothing,
// and CI runs as root: there the test's body runs in a child process that has
// given up root for the user nobody, so the refusal is still seen.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// Runs `body` (which makes its own files: a child as nobody reaches only what
// anyone may, such as the temporary folder) as an ordinary user. Failures
// inside the child are printed by it and fail the test here.
inline void AsOrdinaryUser(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  constexpr uid_t kNobody = 65534;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
        ::geteuid() == 0)
      ::_exit(3);
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not become the user nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the body failed as the user nobody (see above)";
}
