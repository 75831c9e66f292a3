# An octave up: each period of the input, found between upward zero crossings, is played twice as
# fast and twice over, so the pitch doubles and the length stays. Suits one voice or instrument
# with a clear pitch; chords and noise come out rough.
#
#   spcpp --in voice.wav --out voice-octave-up.wav examples/octave_up.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
out = ZQ_Buffer -t out
# Only crossings whose slope is near that of the earlier ones start a period, and the repeated periods
# alternate direction, which keeps the waveform continuous.
up = ZQ_Effect_Nefreqmul -i $in -o $out -k 2
ZQ_Soundpipe $pipe -e
