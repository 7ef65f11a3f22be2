#!/usr/bin/perl
# Prints dBase tables in a canonical text form, read with Perl's XBase module.
# Usage: tablesread.pl TABLE.DBF...
#        tablesread.pl --list FILE      the tables' paths in FILE, one a line (any number of them)
# The form is that of tablesread.py: "table <path>", then "error <message>" when XBase refuses the
# table, else "field <name> <type> <length> <decimals>" per field and "live <values>" and
# "deleted <values>" per record (live ones first, each group in file order), then "end". Texts and
# memos as the hex of their bytes without trailing blanks and NUL bytes, numbers as "%.15g", dates
# as YYYYMMDD, logicals as T or F, anything XBase reads as empty as null.
use strict;
use warnings;
use XBase;

$XBase::CLEARNULLS = 0;    # texts as stored; the blanks are cut below, as for every reader

sub canon {
    my ($type, $value) = @_;
    return "null" unless defined $value;
    if ($type eq 'L') { return $value ? "T" : "F"; }
    if ($type =~ /^[NF]$/) { return sprintf("%.15g", $value); }
    if ($type eq 'D') { return sprintf("%08d", $value); }
    $value =~ s/[ \0]+$//;
    return unpack("H*", $value);
}

my @paths = @ARGV;
if (@paths && $paths[0] eq '--list') {
    open(my $list, '<:raw', $paths[1]) or die "$paths[1]: $!\n";
    @paths = grep { length } map { chomp; $_ } <$list>;
    close($list);
}

for my $path (@paths) {
    print "table $path\n";
    my $table = XBase->new($path);
    if (not $table) {
        my $why = XBase->errstr;
        $why =~ s/\s+/ /g;
        $why =~ s/ $//;
        print "error $why\nend\n";
        next;
    }
    my @names = $table->field_names;
    my @types = $table->field_types;
    my @lengths = $table->field_lengths;
    my @decimals = $table->field_decimals;
    for my $i (0 .. $#names) {
        print "field $names[$i] $types[$i] $lengths[$i] $decimals[$i]\n";
    }
    my (@live, @gone);
    for my $n (0 .. $table->last_record) {
        my ($deleted, @values) = $table->get_record($n);
        my $line = join("|", map { canon($types[$_], $values[$_]) } 0 .. $#names);
        if ($deleted) { push @gone, "deleted $line"; } else { push @live, "live $line"; }
    }
    print "$_\n" for @live, @gone;
    print "end\n";
    $table->close;
}
