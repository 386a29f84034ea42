// A scripted host installed for each test, and the records zeroed as at
// start-up.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "info/info.h"
#include "scripted_host.h"

class InfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::memset(&Sys, 0, sizeof Sys);
    std::memset(&Mem, 0, sizeof Mem);
    std::memset(Drv, 0, sizeof Drv);
  }

  ScriptedHost host;
  ScopedHost use{host};
};

// n bytes that hold neither tag nor a zero byte.
inline std::string Filler(size_t n, char ch = 'x') {
  return std::string(n, ch);
}
