# Stage times of the test command: stage_begin NAME ... stage_end, then
# stage_report prints every stage's seconds under "== stage times" and the total.
# Source it.
TOVRIK_STAGES=()
TOVRIK_STAGE_NAME=""
TOVRIK_STAGE_START=0
TOVRIK_RUN_START=$SECONDS

stage_begin() {  # NAME
  [ -n "$TOVRIK_STAGE_NAME" ] && stage_end
  TOVRIK_STAGE_NAME="$1"
  TOVRIK_STAGE_START=$SECONDS
}

stage_end() {
  [ -z "$TOVRIK_STAGE_NAME" ] && return 0
  TOVRIK_STAGES+=("$((SECONDS - TOVRIK_STAGE_START))|$TOVRIK_STAGE_NAME")
  TOVRIK_STAGE_NAME=""
}

stage_add() {  # NAME SECONDS: a stage that ran beside others, timed by itself
  TOVRIK_STAGES+=("$2|$1")
}

stage_report() {
  local entry
  stage_end
  echo "== stage times"
  for entry in "${TOVRIK_STAGES[@]}"; do
    printf '%6d s  %s\n' "${entry%%|*}" "${entry#*|}"
  done
  printf '%6d s  %s\n' "$((SECONDS - TOVRIK_RUN_START))" "total"
}
