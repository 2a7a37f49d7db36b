(\w+)\s*\|\|\s*(\w+)
concat($1, $2)
3
select first 10 skip 5 a || b, extract(year from d), gen_id(g, 1) from t