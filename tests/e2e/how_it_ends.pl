#!/usr/bin/perl
# how_it_ends.pl FILE COMMAND [ARGS...]
#
# Run COMMAND, write to FILE how it ended, "signal N" (killed by signal N) or
# "status N" (exited with N), and exit with the status a shell would show. A
# shell's $? cannot tell the two apart: 130 is both exit(130) and SIGINT.
# While it waits, perl's system() ignores SIGINT and SIGQUIT itself, so a
# Ctrl-C on the terminal reaches only the command.
use strict;
use warnings;

my $file = shift @ARGV;
system { $ARGV[0] } @ARGV;
my $wait = $?;
my $signal = $wait == -1 ? 0 : $wait & 127;
my $ended = $wait == -1 ? "status 127" : $signal ? "signal $signal" : "status " . ($wait >> 8);
open(my $out, '>', $file) or die "$file: $!";
print $out "$ended\n";
close $out;
exit($wait == -1 ? 127 : $signal ? 128 + $signal : $wait >> 8);
