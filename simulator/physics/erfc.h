#pragma once
namespace sim {
// The complementary error function; RSQPI is 1/sqrt(pi).
double ERFC(const double& X, const double& RSQPI);
}  // namespace sim
