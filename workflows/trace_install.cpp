/*
 * Builds the command line that runs an installer while tracing, and judges its end from the exit
 * code and timeout; this is pure string and number work with no Windows calls.
 */
#include "workflows/trace_install.h"

#include "catalogue/case_fold.h"

namespace {

constexpr std::string_view kPackageExtension = ".msi";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool Trace_IsPackage(std::string_view installer) {
  // The name must be strictly longer than ".msi", so a bare ".msi" is not a package. The tail is
  // compared folded, so "Setup.MSI" passes.
  return installer.size() > kPackageExtension.size() &&
         CaseFold_Equal(installer.substr(installer.size() - kPackageExtension.size()), kPackageExtension);
}

std::string Trace_InstallCommand(std::string_view installer, std::string_view arguments,
                                 std::string_view systemFolder) {
  std::string command;
  if (Trace_IsPackage(installer)) {
    std::string msiexec(systemFolder);
    // A separator is added only when missing, so a system folder given with or without a trailing
    // backslash gives exactly one.
    if (!msiexec.empty() && msiexec.back() != '\\') msiexec += '\\';
    command = Quoted(msiexec + "msiexec.exe") + " /i " + Quoted(installer);
  } else {
    command = Quoted(installer);
  }
  // Arguments are appended exactly as given, without quoting.
  if (!arguments.empty()) command += " " + std::string(arguments);
  return command;
}

TraceResult Trace_ResultOf(bool timedOut, std::uint32_t exitCode) {
  // A timeout wins over any exit code, and its code is reported as 0.
  if (timedOut) return {TraceResultKind::kTimedOut, 0};
  if (exitCode == 0 || exitCode == 3010 || exitCode == 1641) return {TraceResultKind::kOk, 0};
  return {TraceResultKind::kFailed, exitCode};
}
