# Sourced by the scripts: the one setting for how many jobs run at once in every build, test run
# and fuzz run. VANTOREL_JOBS=6 scripts/run-tests; by default, the number of processors.
VANTOREL_JOBS=${VANTOREL_JOBS:-$(nproc)}
case $VANTOREL_JOBS in
  '' | *[!0-9]* | 0) echo "VANTOREL_JOBS must be a positive number, not \"$VANTOREL_JOBS\"" >&2; exit 2 ;;
esac
export VANTOREL_JOBS
