 and a.x = 1
select a.id, 'it''s' as s, (select max(b) from c where c.d = a.e) m
  from rdb$database a /* note */ left join t on t.x = a.y
 where a.z > :p -- tail
 group by a.id having count(*) > 1 order by 1 union select 1, 2, 3 from rdb$database